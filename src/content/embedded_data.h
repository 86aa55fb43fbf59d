#pragma once

#include <string_view>
#include <vector>

namespace Pelmora::Content {

// The text of an authored data file compiled into the binary, by its path under the source tree
// ("data/balance.json"); a view with a null data pointer when there is no such file.
std::string_view EmbeddedFile(std::string_view path);

// The paths of every embedded file, in the order they were embedded.
std::vector<std::string_view> EmbeddedFileNames();

}  // namespace Pelmora::Content
