#pragma once

// Paths as UTF-8 text, the encoding of QPDF's file names, log lines and the path terms. Internal to the
// engine. string() would give the ANSI code page on Windows. Written so that the engine also builds as
// C++17 (the fuzz build), where u8string() returns std::string and char8_t does not exist.

#include "bindorel/pdf/records.hpp"

#include <string>

namespace bindorel::pdf {

inline std::string utf8_text(const Path& path)
{
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline Path path_from_utf8(const std::string& text)
{
#if defined(__cpp_char8_t)
    return Path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::u8path(text);
#endif
}

}  // namespace bindorel::pdf
