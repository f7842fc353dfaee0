#pragma once

// The engine of Bindorel: booklet planning and PDF production. No Qt in here.
// Only the public interface: the engine's own headers (private/bindorel/pdf/internal/) are on the include
// path of the engine and of its tests only (the target bindorel_pdf_internal).

#include "bindorel/pdf/analysis.hpp"
#include "bindorel/pdf/booklet_options.hpp"
#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/job.hpp"
#include "bindorel/pdf/output_mode.hpp"
#include "bindorel/pdf/output_names.hpp"
#include "bindorel/pdf/page_order.hpp"
#include "bindorel/pdf/path_terms.hpp"
#include "bindorel/pdf/plan_text.hpp"
#include "bindorel/pdf/process_memory.hpp"
#include "bindorel/pdf/records.hpp"
#include "bindorel/pdf/run_check.hpp"
#include "bindorel/pdf/safe_file.hpp"
#include "bindorel/pdf/temporary_files.hpp"
