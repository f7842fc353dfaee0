#pragma once

// The guide printed before a booklet: one page on the booklet's paper, upright and one-sided, that
// shows in drawn pictures and short German text how this booklet's sheets become the book: fold,
// nest, gather the signatures in order, staple or sew. What the print plan says, drawn.

#include "bindorel/pdf/records.hpp"
#include "bindorel/print/print_jobs.hpp"

#include <string>
#include <vector>

namespace bindorel::print {

// The file name the guide of result is printed under, after its output: "{stem}-anleitung.pdf", so that
// the queue tells whose guide it is.
std::string guide_file_name(const pdf::BookletResult& result);

// What the picture beside a step shows.
enum class GuidePicture { FOLD, NEST, GATHER, STAPLE, SEW };

// One step of the guide: its heading ("1. Falten"), its sentences and its picture.
struct GuideStep {
    std::string heading;
    std::string text;
    GuidePicture picture;

    bool operator==(const GuideStep&) const = default;
};

// The line under the title, e.g. "12 Bögen A4 in 3 Lagen: 4, 4 und 4 Bögen, 48 Seiten A5", the page
// named for the layout.
std::string guide_facts(const pdf::BookletResult& result);

// The steps for result, in order: fold and nest always; gather only for more than one signature;
// staple a booklet without signatures, sew signatures.
std::vector<GuideStep> guide_steps(const pdf::BookletResult& result);

// Writes the guide for result to path, complete under a temporary name before it takes its own.
void write_guide_sheet(const pdf::Path& path, const pdf::BookletResult& result);

// The job that prints the guide at path once, one-sided and upright, on sheet, named after the file.
PrintJob guide_sheet_job(const pdf::Path& path, pdf::SheetSize sheet);

}  // namespace bindorel::print
