#pragma once

namespace chronodex::fileio {

// The systems the suite is built for. Code whose form differs between them (port names, the
// settings file's place, the paths stored in archives) takes the platform as a parameter where it
// can, with this build's own as the default, so that the tests on one system check both forms.
enum class HostPlatform { Posix, Windows };

inline constexpr HostPlatform kHostPlatform =
#ifdef _WIN32
    HostPlatform::Windows;
#else
    HostPlatform::Posix;
#endif

}  // namespace chronodex::fileio
