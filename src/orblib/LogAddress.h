#pragma once
// Game addresses and movie variables may carry login tickets and session keys in
// their query. The log is read by people helping players and may be attached to bug
// reports, so addresses go into it without their query and fragment.
#include <string>
#include <string_view>

namespace orblib {

// The address up to (without) its first "?" or "#".
std::string AddressForLog(std::string_view address);

}  // namespace orblib
