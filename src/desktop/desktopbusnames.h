#pragma once
// The names of Verbolo's door on the session bus (DesktopBus), in a header
// of their own without Qt, so that the Verbolo program file, which hands
// commands to the door through libdbus, can use them too.

namespace verbolo {

inline constexpr const char* DesktopBusService = "org.verbolo.Verbolo";
inline constexpr const char* DesktopBusPath = "/Verbolo";
inline constexpr const char* DesktopBusInterface = "org.verbolo.Verbolo";
inline constexpr const char* DesktopBusFailed = "org.verbolo.Verbolo.Error.Failed";

} // namespace verbolo
