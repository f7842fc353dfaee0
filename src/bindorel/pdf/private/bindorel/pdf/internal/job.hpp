#pragma once

// The steps of the booklet job, open to the tests.

#include "bindorel/pdf/internal/input.hpp"
#include "bindorel/pdf/safe_file.hpp"
#include "bindorel/pdf/internal/navigation.hpp"
#include "bindorel/pdf/records.hpp"

#include <functional>
#include <string>
#include <vector>

class QPDFWriter;

namespace bindorel::pdf {

// The reports of one job: emit passes a log line to the caller's log callback, step a progress value
// to its progress callback; each does nothing when that callback is absent.
using Emit = std::function<void(const std::string&)>;
using Step = std::function<void(int)>;
// Called once per appended output page.
using Advance = std::function<void()>;
// Whether the output page of a signature with this index (0, 1, ... in output order) is written;
// absent: all are.
using OutputPageFilter = std::function<bool(int)>;

// The per-page progress of a run: each call counts one more completed page of total_steps (at least
// 1) and reports 15 + trunc((completed / total) * 75), computed in double in that order.
Advance _progress_stepper(int total_steps, Step step);

// "leer" for a blank slot (local_number above input_pages), else global_offset + local_number.
std::string _display_page_number(int local_number, int input_pages, int global_offset);

// Appends the output pages of one signature to output: source_pages are the signature's input pages
// in order (local numbers 1, 2, ...). Mode ORDER: the pages in booklet order, unchanged, with blank
// pages of the first page's visible size. Mode SHEETS: one A4 landscape page per pair, each followed
// by its log line. advance is called after every appended page. The input's optional content
// configuration comes along for the groups these pages use, and the links and outline entries whose
// targets lie in these pages point at them. options change the sheet, the order (right to left), turn
// landscape pages, move cells by creep, keep gutter and margins free, scale pages and draw fold marks;
// with creep a line after the pages names the sheets that lose more than 1 mm at the fold, at actual
// size one names the pages cut at their cell. navigation is the input's, shared by all outputs of the
// run. trims, when not empty, holds for each source page the part of it that is placed (see
// _common_trims). shapes, when not empty, holds each source page's shape as _page_shape reads it; else
// each page is read when it is placed. keep, when given, leaves out the output pages it refuses (and their
// log lines), each kept page composed exactly as in the full signature.
using PageTrims = std::vector<std::optional<Box>>;
using PageShapes = std::vector<PageShape>;
void _write_signature_pages(QPDF& output, const std::vector<QPDFPageObjectHelper>& source_pages,
                            InputNavigation& navigation, const SignatureInfo& signature, OutputMode mode,
                            int global_offset, const Emit& emit, const Advance& advance,
                            const BookletOptions& options = {}, const PageTrims& trims = {},
                            const PageShapes& shapes = {}, const OutputPageFilter& keep = {});

// Writes output for output_path into staged: document information copied from input (entries without a
// value dropped) with /Producer "Bindorel", the input's PDF version at least, deterministic file ID,
// object streams, no encryption. Missing parent folders are created. The file takes output_path when
// staged is committed, so a failure leaves an earlier file of that name intact.
void _write_pdf(QPDF& input, QPDF& output, const Path& output_path, StagedFiles& staged);

// Serialises document for path into staged as the engine writes every PDF: streams keep the encoding
// they are stored with (a damaged or huge stream is never decoded), deterministic file ID, object
// streams; missing parent folders are created. adjust may change the writer's settings before it
// writes. QPDF's failures to write throw PathError.
void _write_document(QPDF& document, const Path& path, StagedFiles& staged,
                     const std::function<void(QPDFWriter&)>& adjust = {});

// The input of a run in mode, checked by _open_input and, for sheets, every page also placed into a
// cell of the sheet options choose: a box can be positive and still too small for any scale to bring
// it to a cell's size. The analysis checks with it too, so that it refuses what the run would refuse,
// with the same text ("... (Seite N)").
OpenedInput _open_checked_input(const Path& input_pdf, OutputMode mode, const BookletOptions& options);

// The single-output run: all pages into output_path. Returns the plan with its one signature's output
// path and output_paths filled in.
BookletResult _write_single_output(QPDF& input, const std::vector<QPDFPageObjectHelper>& pages,
                                   InputNavigation& navigation, const Path& output_path, const BookletResult& plan,
                                   const Emit& emit, const Step& step, const PageTrims& trims = {},
                                   const PageShapes& shapes = {});

// The signature run: "{stem}-lage-{index:02}.pdf" per signature into output_dir (created with its
// parents), all from the one opened input, then the print plan, all put in place together once the last is
// written: a failure leaves the folder's files as they were. Returns the plan with every output path and the
// print plan's path.
BookletResult _write_signature_outputs(QPDF& input, const std::vector<QPDFPageObjectHelper>& pages,
                                       InputNavigation& navigation, const Path& input_path, const Path& output_dir,
                                       const BookletResult& plan, const Emit& emit, const Step& step,
                                       const std::optional<std::string>& print_hint = std::nullopt,
                                       const PageTrims& trims = {}, const PageShapes& shapes = {});

}  // namespace bindorel::pdf
