#include "bindorel/gui/cards/check_card.hpp"

#include "bindorel/gui/cards/card_parts.hpp"
#include "bindorel/gui/path_text.hpp"
#include "bindorel/gui/wrapping_label.hpp"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace bindorel::gui {
namespace {

const QString NO_INPUT_TEXT = QStringLiteral("PDF auswählen, um Seitenzahl und Blätter zu prüfen.");
const QString WAITING_TEXT = QStringLiteral("PDF wird geprüft …");
// How long an analysis may take before the card says that it is under way.
constexpr int WAIT_MS = 200;

}  // namespace

CheckCard::CheckCard(QWidget* parent) : QFrame(parent)
{
    QVBoxLayout* layout = card_layout(this, 8);
    layout->addWidget(labelled(QStringLiteral("Kontrolle"), "sectionTitle"));
    analysis_label_ = new WrappingLabel(NO_INPUT_TEXT);
    analysis_label_->setObjectName(QStringLiteral("hint"));
    layout->addWidget(analysis_label_);

    wait_ = new QTimer(this);
    wait_->setSingleShot(true);
    wait_->setInterval(WAIT_MS);
    connect(wait_, &QTimer::timeout, this, &CheckCard::show_waiting);
}

void CheckCard::check(const pdf::JobRequest& request)
{
    // Every change makes the answers of earlier requests stale, also when no file is named any more.
    const quint64 number = ++number_;
    const QString input = text_from_path(request.input);
    if (input.isEmpty() || !QFileInfo(input).isFile()) {
        if (runner_) {
            runner_->drop_waiting();
        }
        wait_->stop();
        analysis_label_->setText(NO_INPUT_TEXT);
        return;
    }
    runner().request({number, request.input, request.mode, request.sheets_per_signature, request.options});
    // A quick answer replaces the card's text at once; a slow one shows that it is on its way.
    if (!wait_->isActive()) {
        wait_->start();
    }
}

AnalysisRunner& CheckCard::runner()
{
    if (!runner_) {
        runner_ = new AnalysisRunner(this);
        connect(runner_, &AnalysisRunner::answered, this, &CheckCard::show_answer);
    }
    return *runner_;
}

void CheckCard::show_answer(quint64 number, const QString& text)
{
    if (number != number_) {
        return;
    }
    wait_->stop();
    analysis_label_->setText(text);
}

void CheckCard::show_waiting()
{
    analysis_label_->setText(WAITING_TEXT);
}

}  // namespace bindorel::gui
