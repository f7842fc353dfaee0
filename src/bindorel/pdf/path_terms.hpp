#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bindorel::pdf {

// The path terms of the whole program, done on path text so that the Windows rules can be exercised
// on any host. std::filesystem is not used for these: it gives "Heft." the suffix "." and its
// lexical normalisation folds ".." components, both of which the program must not do.

enum class PathFlavor { POSIX, WINDOWS };

// WINDOWS when built for Windows, POSIX elsewhere.
PathFlavor host_path_flavor();

// The part after the last separator (the slash; on Windows also the backslash and a drive's colon),
// trailing separators ignored. Empty when the text is only a root, a drive or a single dot.
std::string last_component(std::string_view path, PathFlavor flavor = host_path_flavor());

// The last component's text from its last dot, unless that dot is its first or last character; else empty.
std::string suffix(std::string_view path, PathFlavor flavor = host_path_flavor());

// The last component without its suffix.
std::string stem(std::string_view path, PathFlavor flavor = host_path_flavor());

// The text of a path built or converted by the program: the platform's separator, runs of separators
// collapsed, "." components dropped, ".." components kept, no trailing separator (except a root's).
std::string native_form(std::string_view path, PathFlavor flavor = host_path_flavor());

// The path without its last component, in native form; "." for a bare name. A text without a last
// component is its own parent.
std::string parent(std::string_view path, PathFlavor flavor = host_path_flavor());

// The path with its last component exchanged for name, in native form; absent without a last component.
std::optional<std::string> replace_last_component(std::string_view path, std::string_view name,
                                                  PathFlavor flavor = host_path_flavor());

// The path with its suffix replaced by new_suffix (added when it has none), in native form; absent
// without a last component.
std::optional<std::string> replace_suffix(std::string_view path, std::string_view new_suffix,
                                          PathFlavor flavor = host_path_flavor());

// folder joined with name, in native form.
std::string join_path(std::string_view folder, std::string_view name, PathFlavor flavor = host_path_flavor());

}  // namespace bindorel::pdf
