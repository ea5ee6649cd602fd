#pragma once

#include "common/bbcode/markup.hpp"

namespace com::zentravox::bbcode {

/// Builds the tree of a text; the root stands for all of it. Nothing is rejected: markup that is unknown, malformed or
/// misplaced stays text, and what is left open is closed at the end.
/// @param rootClass  The class in which top-level tags must be allowed.
Node parse(StringRef text, const ValidTags& valid, const Class& rootClass);

} // namespace com::zentravox::bbcode
