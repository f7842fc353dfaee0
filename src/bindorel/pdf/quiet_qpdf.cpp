/*
 * Gives the document a logger of its own, whose three channels discard everything, so the loggers
 * of other documents stay untouched.
 */
#include "bindorel/pdf/internal/quiet_qpdf.hpp"

#include <qpdf/QPDFLogger.hh>

#include <memory>

namespace bindorel::pdf {

void _silence(QPDF& pdf)
{
    std::shared_ptr<QPDFLogger> logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    pdf.setLogger(logger);
    pdf.setSuppressWarnings(true);
}

}  // namespace bindorel::pdf
