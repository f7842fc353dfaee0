#pragma once

// The engine reads files, so each input is written to a temporary file first.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace bindorel::fuzz {

// A private folder for this fuzzing process, made once.
inline const std::filesystem::path& scratch_dir()
{
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bindorel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    return dir;
}

inline std::filesystem::path write_input(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = scratch_dir() / "input.pdf";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::abort();
    }
    return path;
}

}  // namespace bindorel::fuzz
