#pragma once

// How a program that runs the engine sets up its memory allocator.

namespace bindorel::pdf {

// Called once by a program at the start of main, before it starts threads. QPDF holds a document as a
// great many small objects and frees them all when it closes the document; glibc keeps such freed blocks
// in its fast bins and sorts them back in later, in passes that made up a fifth of a run on long
// documents. Without the fast bins the same runs take a tenth to a fifth less time at the same peak
// memory. Elsewhere than on glibc nothing is changed.
void prepare_process_memory();

}  // namespace bindorel::pdf
