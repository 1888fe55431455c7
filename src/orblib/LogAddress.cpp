#include "orblib/LogAddress.h"

namespace orblib {

std::string AddressForLog(std::string_view address) {
    return std::string(address.substr(0, address.find_first_of("?#")));
}

}  // namespace orblib
