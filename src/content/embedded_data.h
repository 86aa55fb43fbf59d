#pragma once

#include <string_view>

namespace Pelmora::Content {

// The text of an authored data file compiled into the binary, by its path under the source tree
// ("data/balance.json"); empty when there is no such file.
std::string_view EmbeddedFile(std::string_view path);

}  // namespace Pelmora::Content
