// What a channel's properties may be.

#include <zentravox/types.h>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/text_properties.hpp"

namespace com::zentravox {
namespace {

// Counted in characters, unlike the two byte limits below: a name of 40 multi-byte characters
// passes although its string is longer than 40 bytes.
constexpr std::size_t max_name_characters = 40;
constexpr std::size_t max_topic_bytes = 255;
constexpr std::size_t max_description_bytes = 8192;
constexpr unsigned max_codec_quality = 10;

// Text that cannot be counted is reported before any length, and an empty name only after the byte
// limits. An empty topic or description passes.
Error check_texts(const Variables& channel) {
    const auto name_length = count_characters(channel.getVariableAsString(CHANNEL_NAME));
    const auto description = channel.getVariableAsString(CHANNEL_DESCRIPTION);
    const auto topic = channel.getVariableAsString(CHANNEL_TOPIC);

    // The name's count is dereferenced further down, so it must be tested first. For the other two
    // only the success of the count matters, as their limits are in bytes.
    if (!name_length || !count_characters(description) || !count_characters(topic)) return Error::convert_error;
    if (description.size() > max_description_bytes || topic.size() > max_topic_bytes)
        return Error::invalid_parameter_size;
    if (*name_length == 0) return Error::missing_required_parameter;
    return *name_length > max_name_characters ? Error::invalid_parameter_size : Error::ok;
}

bool has_unknown_codec(const Variables& channel) {
    // Both bounds are inclusive: quality 10 passes and 11 is refused.
    return channel.getVariableAsUInt(CHANNEL_CODEC) > CODEC_OPUS_MUSIC ||
           channel.getVariableAsUInt(CHANNEL_CODEC_QUALITY) > max_codec_quality;
}

/// A temporary channel lives only by its clients.
bool is_temporary_without_room(const Variables& channel) {
    // The limit matters only when it is set, so a temporary channel that leaves it out is not
    // refused here.
    return permanence_of(channel) == Permanence::temporary && channel.isVariableSet(CHANNEL_MAXCLIENTS) &&
           channel.getVariableAsInt(CHANNEL_MAXCLIENTS) == 0;
}

// The first broken rule decides the error. A default channel that is only semi-permanent therefore
// gets the error about permanence, not the one about flags.
Error check_settings(const Variables& channel) {
    const bool is_default = channel.getVariableAsBool(CHANNEL_FLAG_DEFAULT);
    const bool is_permanent = channel.getVariableAsBool(CHANNEL_FLAG_PERMANENT);

    if (is_default && !is_permanent) return Error::default_channel_requires_permanent;
    if (is_permanent && channel.getVariableAsBool(CHANNEL_FLAG_SEMI_PERMANENT)) return Error::invalid_channel_flags;
    if (is_default && channel.getVariableAsBool(CHANNEL_FLAG_PASSWORD)) return Error::invalid_channel_flags;
    if (has_unknown_codec(channel) || is_temporary_without_room(channel)) return Error::invalid_channel_flags;
    return Error::ok;
}

} // namespace

// The permanent flag wins if both flags are set.
Permanence permanence_of(const Variables& channel) {
    if (channel.getVariableAsBool(CHANNEL_FLAG_PERMANENT)) return Permanence::permanent;
    return channel.getVariableAsBool(CHANNEL_FLAG_SEMI_PERMANENT) ? Permanence::semi_permanent : Permanence::temporary;
}

Error Channel::check_permanence_of_child(const Variables& child) const {
    // Relies on the order in which Permanence declares its values; reordering them changes which
    // children are accepted. A child of the same permanence as its parent passes.
    if (permanence_of(child) <= permanence_of(*this)) return Error::ok;
    return Error::permanent_channel_can_not_be_child_of_non_permanent_channel;
}

Error Channel::gotValidFlags(const Variables& properties) {
    // Error::ok converts to false, so the settings are looked at only once the texts have passed.
    if (auto error = check_texts(properties)) return error;
    return check_settings(properties);
}

void Channel::removeUnwantedChars(Variables& changes) {
    clean_name(changes, CHANNEL_NAME);
    clean_paragraphs(changes, CHANNEL_DESCRIPTION);
    clean_line(changes, CHANNEL_TOPIC);
}

bool Channel::isValidPassword(std::string_view password) const {
    // Without the password flag any password is accepted and the stored one is not consulted.
    return !getVariableAsBool(CHANNEL_FLAG_PASSWORD) || password == getVariableAsString(CHANNEL_PASSWORD);
}

} // namespace com::zentravox
