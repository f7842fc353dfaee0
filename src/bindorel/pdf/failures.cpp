#include "bindorel/pdf/internal/failures.hpp"

#include "bindorel/pdf/errors.hpp"
#include "bindorel/pdf/safe_file.hpp"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace bindorel::pdf {
namespace {

using messages::FailureKind;

// QPDF looks for the header in the first kilobyte; without one there, it reads the file as no PDF.
bool has_pdf_header(const Path& input)
{
    std::ifstream in(input, std::ios::binary);
    std::string start(1024, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    return start.find("%PDF-") != std::string::npos;
}

FailureKind kind_of_library_error(const QPDFExc& error, const Path& input)
{
    switch (error.getErrorCode()) {
    case qpdf_e_pages:
        return FailureKind::PAGE_TREE;
    case qpdf_e_unsupported:
        return FailureKind::UNSUPPORTED;
    case qpdf_e_system:
        return FailureKind::UNREADABLE;
    case qpdf_e_damaged_pdf:
        // The error code is the same for the whole file and for its encryption dictionary; QPDF tells
        // them apart by the object it names, the trailer that holds /Encrypt or the dictionary itself.
        if (error.getObject() == "trailer" || error.getObject() == "encryption dictionary") {
            return FailureKind::BROKEN_ENCRYPTION;
        }
        return has_pdf_header(input) ? FailureKind::DAMAGED : FailureKind::NOT_A_PDF;
    default:
        return FailureKind::DAMAGED;
    }
}

FailureKind kind_of_system_error(int number, bool writing)
{
    switch (number) {
    case EACCES:
    case EPERM:
    case EROFS:
        return FailureKind::NO_PERMISSION;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FailureKind::DISK_FULL;
    default:
        return writing ? FailureKind::UNWRITABLE : FailureKind::UNREADABLE;
    }
}

std::string system_reason(int number)
{
    return std::generic_category().message(number);
}

}  // namespace

std::optional<Failure> _failure_of(const std::exception& error, const Path& input)
{
    if (dynamic_cast<const NotFoundError*>(&error) != nullptr || dynamic_cast<const InvalidValueError*>(&error) != nullptr ||
        dynamic_cast<const LibraryError*>(&error) != nullptr) {
        return std::nullopt;
    }
    if (const auto* library = dynamic_cast<const QPDFExc*>(&error)) {
        // QPDF's own text without the file name it starts with.
        const QPDFExc without_file(library->getErrorCode(), "", library->getObject(), library->getFilePosition(),
                                   library->getMessageDetail());
        return Failure{kind_of_library_error(*library, input), without_file.what(), std::nullopt};
    }
    if (const auto* system = dynamic_cast<const QPDFSystemError*>(&error)) {
        // QPDF reads only the input: its system errors while opening are errors of reading.
        return Failure{kind_of_system_error(system->getErrno(), false), system_reason(system->getErrno()), std::nullopt};
    }
    if (const auto* output = dynamic_cast<const PathError*>(&error)) {
        return Failure{kind_of_system_error(output->code().value(), true), output->code().message(), output->path(),
                       output->is_folder()};
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        return Failure{kind_of_system_error(system->code().value(), false), system->code().message(), std::nullopt};
    }
    // QPDF's conversion of a number that does not fit into 64 bits.
    if (dynamic_cast<const std::range_error*>(&error) != nullptr) {
        return Failure{FailureKind::NUMBER_OUT_OF_RANGE, error.what(), std::nullopt};
    }
    return std::nullopt;
}

std::string _failure_text(const Failure& failure)
{
    for (const messages::FailureSentence& entry : messages::FAILURE_SENTENCES) {
        if (entry.kind != failure.kind) {
            continue;
        }
        std::string sentence = failure.folder && entry.folder != nullptr ? entry.folder
                               : failure.output                         ? entry.writing
                                                                        : entry.reading;
        if (const std::size_t at = sentence.find("{path}"); at != std::string::npos) {
            sentence.replace(at, 6, failure.output.value_or(""));
        }
        return sentence + " (" + failure.detail + ")";
    }
    return failure.detail;
}

void _rethrow_worded(const Path& input)
{
    try {
        throw;
    } catch (const std::exception& error) {
        if (const std::optional<Failure> failure = _failure_of(error, input)) {
            std::throw_with_nested(LibraryError(_failure_text(*failure)));
        }
        throw;
    }
}

}  // namespace bindorel::pdf
