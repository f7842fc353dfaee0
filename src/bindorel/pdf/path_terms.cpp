/*
 * Takes paths apart and rebuilds them as plain text, without touching the file system, so either
 * platform's rules can be applied on any host. Two splits carry the work: split_anchor separates
 * the drive or root from the rest for normalising, and split_last finds the final component for
 * names, stems and suffixes. Functions that return a whole path finish in native_form, which
 * unifies separators and drops empty and "." components.
 */
#include "bindorel/pdf/path_terms.hpp"

#include <vector>

namespace bindorel::pdf {
namespace {

// In the POSIX flavour a backslash is an ordinary character of a name.
bool is_separator(char c, PathFlavor flavor)
{
    return c == '/' || (flavor == PathFlavor::WINDOWS && c == '\\');
}

char separator(PathFlavor flavor)
{
    return flavor == PathFlavor::WINDOWS ? '\\' : '/';
}

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A path split into its anchor (drive, UNC prefix, root separator) and the rest.
struct Anchored {
    std::string drive;       // "C:" or "\\" for a UNC path (Windows only)
    bool rooted = false;     // a root separator follows the drive
    // Views the caller's text, which must outlive this object.
    std::string_view rest;
};

Anchored split_anchor(std::string_view path, PathFlavor flavor)
{
    Anchored result;
    if (flavor == PathFlavor::WINDOWS) {
        if (path.size() >= 2 && is_separator(path[0], flavor) && is_separator(path[1], flavor)) {
            // The prefix already ends in separators, so rooted stays false; otherwise assemble
            // would add a third one.
            result.drive = "\\\\";
            path.remove_prefix(2);
            while (!path.empty() && is_separator(path.front(), flavor)) {
                path.remove_prefix(1);
            }
            result.rest = path;
            return result;
        }
        // A drive may stand without a root: "C:a" keeps rooted false and is rebuilt as "C:a",
        // while "C:/a" becomes "C:\a".
        if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
            result.drive = std::string(path.substr(0, 2));
            path.remove_prefix(2);
        }
    }
    if (!path.empty() && is_separator(path.front(), flavor)) {
        result.rooted = true;
        while (!path.empty() && is_separator(path.front(), flavor)) {
            path.remove_prefix(1);
        }
    }
    result.rest = path;
    return result;
}

std::vector<std::string_view> components(std::string_view rest, PathFlavor flavor)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the end so that the last component, which no separator follows, is also
    // taken. Doubled separators give empty parts and vanish; ".." is kept, not resolved.
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || is_separator(rest[i], flavor)) {
            std::string_view part = rest.substr(start, i - start);
            if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = i + 1;
        }
    }
    return parts;
}

std::string assemble(const Anchored& anchor, const std::vector<std::string_view>& parts, PathFlavor flavor)
{
    std::string text = anchor.drive;
    if (anchor.rooted) {
        text += separator(flavor);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += separator(flavor);
        }
        text += parts[i];
    }
    // A path with nothing left, such as "" or "./", becomes ".".
    return text.empty() ? std::string(".") : text;
}

// Raw text of the last component and of everything before it.
struct Split {
    std::string_view head;
    std::string_view last;
};

// Trailing separators are skipped first: "a/b/" gives head "a/" and last "b". The head keeps its
// separator, so a new name can be appended to it directly.
Split split_last(std::string_view path, PathFlavor flavor)
{
    std::size_t end = path.size();
    while (end > 0 && is_separator(path[end - 1], flavor)) {
        --end;
    }
    std::size_t start = end;
    // On Windows a colon in second place also ends the component: "C:a" splits into "C:" and "a",
    // and "C:" alone has an empty last.
    while (start > 0 && !is_separator(path[start - 1], flavor) &&
           !(flavor == PathFlavor::WINDOWS && path[start - 1] == ':' && start == 2)) {
        --start;
    }
    Split split{path.substr(0, start), path.substr(start, end - start)};
    if (split.last == ".") {
        split.last = {};
    }
    return split;
}

}  // namespace

PathFlavor host_path_flavor()
{
#ifdef _WIN32
    return PathFlavor::WINDOWS;
#else
    return PathFlavor::POSIX;
#endif
}

std::string last_component(std::string_view path, PathFlavor flavor)
{
    return std::string(split_last(path, flavor).last);
}

std::string suffix(std::string_view path, PathFlavor flavor)
{
    const std::string last = last_component(path, flavor);
    const std::size_t dot = last.rfind('.');
    // A leading dot belongs to the name and a trailing dot starts no suffix, so ".heft" and
    // "heft." have none. From "a.b.pdf" only ".pdf" is taken.
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) {
        return {};
    }
    return last.substr(dot);
}

std::string stem(std::string_view path, PathFlavor flavor)
{
    const std::string last = last_component(path, flavor);
    // Stem and suffix always add up to the last component, which replace_suffix relies on.
    return last.substr(0, last.size() - suffix(path, flavor).size());
}

std::string native_form(std::string_view path, PathFlavor flavor)
{
    const Anchored anchor = split_anchor(path, flavor);
    return assemble(anchor, components(anchor.rest, flavor), flavor);
}

// For a bare name the head is empty, which native_form turns into ".".
std::string parent(std::string_view path, PathFlavor flavor)
{
    const Split split = split_last(path, flavor);
    // A root, a drive or a single dot is its own parent.
    return native_form(split.last.empty() ? path : split.head, flavor);
}

std::optional<std::string> replace_last_component(std::string_view path, std::string_view name,
                                                  PathFlavor flavor)
{
    const Split split = split_last(path, flavor);
    // An empty last means there is nothing to replace; callers pass this absence on as their own.
    if (split.last.empty()) {
        return std::nullopt;
    }
    std::string replaced(split.head);
    replaced += name;
    return native_form(replaced, flavor);
}

std::optional<std::string> replace_suffix(std::string_view path, std::string_view new_suffix,
                                          PathFlavor flavor)
{
    return replace_last_component(path, stem(path, flavor) + std::string(new_suffix), flavor);
}

std::string join_path(std::string_view folder, std::string_view name, PathFlavor flavor)
{
    std::string joined(folder);
    // Added even if folder already ends in a separator; native_form merges the two.
    joined += separator(flavor);
    joined += name;
    return native_form(joined, flavor);
}

}  // namespace bindorel::pdf
