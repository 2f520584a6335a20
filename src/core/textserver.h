#pragma once
// The three text services a translation run can call, numbered as the
// [Services] section and the service requests number them.

namespace verbolo {

enum class TextServer { One = 1, Two = 2, Three = 3 };

// The service's number, 1 to 3.
constexpr int TextServerNumber(TextServer server) { return static_cast<int>(server); }

} // namespace verbolo
