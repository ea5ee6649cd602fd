#pragma once

// Include this in place of <tomcrypt.h>, whose macro `byte` breaks every function of that name.
#include <tomcrypt.h> // IWYU pragma: export

#undef byte
