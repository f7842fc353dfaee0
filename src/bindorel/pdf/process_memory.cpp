#include "bindorel/pdf/process_memory.hpp"

#include <cstdlib>  // on glibc, defines __GLIBC__

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bindorel::pdf {

void prepare_process_memory()
{
#if defined(__GLIBC__)
    mallopt(M_MXFAST, 0);
#endif
}

}  // namespace bindorel::pdf
