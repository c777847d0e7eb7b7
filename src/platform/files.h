// Files the game writes whole: written atomically, so a crash, a kill or a full disk leaves either
// the old file or the new one, never a part.
#pragma once
#include <string>
#include <string_view>

namespace Files {

// Writes `bytes` to "<path>.tmp", flushes and syncs it, then renames it over `path` and syncs
// the folder. On any failure the old file stays as it was, the temporary is removed, and `why`
// says what failed. The folder must exist.
bool WriteAtomic(const std::string& path, std::string_view bytes, std::string& why);

}  // namespace Files
