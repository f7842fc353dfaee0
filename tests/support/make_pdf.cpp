// Writes PDFs for scripts and the package check:
//   bindorel_make_pdf OUTPUT.pdf PAGES           numbered A4 pages
//   bindorel_make_pdf --sample OUTPUT.pdf PAGES  the sample booklet of the screenshots

#include "support/files.hpp"
#include "support/raw_pdf.hpp"
#include "support/recipes.hpp"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    const bool sample = argc == 4 && std::string(argv[1]) == "--sample";
    if (argc != 3 && !sample) {
        std::fprintf(stderr, "usage: bindorel_make_pdf [--sample] OUTPUT.pdf PAGES\n");
        return 2;
    }
    try {
        const std::string output = argv[argc - 2];
        const int pages = std::stoi(argv[argc - 1]);
        if (sample) {
            bindorel::testing::write_bytes(output, bindorel::testing::sample_booklet_pdf(pages));
        } else {
            bindorel::testing::write_numbered_pdf(output, pages);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bindorel_make_pdf: %s\n", error.what());
        return 1;
    }
    return 0;
}
