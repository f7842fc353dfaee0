// Writes seed PDFs for the fuzz targets into the folder given as the only argument.

#include "support/pdf_fixtures.hpp"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace bindorel::testing;
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds FOLDER\n";
        return 2;
    }
    const bindorel::pdf::Path folder = argv[1];
    std::filesystem::create_directories(folder);

    write_numbered_pdf(folder / "one-page.pdf", 1);
    write_numbered_pdf(folder / "six-pages.pdf", 6);

    DocumentSpec boxes = numbered_pages(3);
    boxes.pages[0].crop_box = Rect{0, 0, 0, 0};
    boxes.pages[0].trim_box = Rect{10, 10, 400, 600};
    boxes.pages[1].rotate = 90;
    boxes.pages[1].media_box = {0, 0, 842, 595};
    boxes.pages[2].crop_box = Rect{36, 36, 456, 631};
    write_pdf(folder / "boxes.pdf", boxes);

    DocumentSpec inherited = numbered_pages(5);
    inherited.inherit_media_box = true;
    inherited.rotate_on_tree = 270;
    inherited.info = {{"/Title", "Heft"}, {"/Author", "Morvelan"}};
    write_pdf(folder / "inherited.pdf", inherited);

    DocumentSpec owner_only = numbered_pages(2);
    owner_only.owner_password = "geheim";
    write_pdf(folder / "owner-password.pdf", owner_only);
    return 0;
}
