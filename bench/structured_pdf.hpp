#pragma once

// Input documents for the benchmark built the way typesetting and office programs write long documents:
// every small object in object streams, a cross-reference stream, and far more objects than pages
// (links, destinations, outlines, a structure tree) packed around the page objects.

#include <filesystem>

namespace bindorel::bench {

// As TeX writes a manual: pages under a balanced page tree of six kids per node, three links and two
// named destinations per page, an outline entry every three pages and a name tree of the destinations.
void write_tex_like_pdf(const std::filesystem::path& path, int pages);

// As an office program writes a tagged report: one flat page list, about twenty-five structure
// elements per page under a structure tree with its parent tree, transparency groups on the pages, two
// links with explicit destinations per page and a bookmark per page to a name of the catalog's /Dests.
void write_office_like_pdf(const std::filesystem::path& path, int pages);

}  // namespace bindorel::bench
