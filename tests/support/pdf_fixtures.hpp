#pragma once

// All topics of the tests' support at once, for a test that uses most of them; a test that uses a few
// includes those.

#include "support/files.hpp"
#include "support/processes.hpp"
#include "support/raw_pdf.hpp"
#include "support/reading.hpp"
#include "support/recipes.hpp"
