// Writes a PDF of numbered A4 pages for the package check: make_pdf OUTPUT.pdf PAGES

#include "support/pdf_fixtures.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pdf OUTPUT.pdf PAGES\n");
        return 2;
    }
    bindorel::testing::write_numbered_pdf(argv[1], std::stoi(argv[2]));
    return 0;
}
