// Names that programs register as indirect strings ("@%SystemRoot%\app.dll,-101"): the
// system resolves them from the named module's resources.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// The text itself when it is no indirect string; resolved by the system when it is one;
// empty text when it cannot be resolved.
std::string ResolveIndirectString(std::string_view text);

}  // namespace qv
