#pragma once

#include "bindorel/gui/analysis_runner.hpp"
#include "bindorel/pdf.hpp"

#include <QFrame>

class QLabel;
class QTimer;

namespace bindorel::gui {

// The card "Kontrolle": pages, sheets and blank pages of the booklet the request would make, checked
// beside the GUI thread. It shows the answer to the newest request only.
class CheckCard : public QFrame {
    Q_OBJECT
public:
    explicit CheckCard(QWidget* parent = nullptr);

    // Checks what request would make; its output does not count. Without an existing input file,
    // the card asks for one.
    void check(const pdf::JobRequest& request);

    // The runner of the analyses, made on first use; runner_if_made() is null until then.
    AnalysisRunner& runner();
    AnalysisRunner* runner_if_made() const { return runner_; }
    QLabel* analysis_label() const { return analysis_label_; }

private:
    void show_answer(quint64 number, const QString& text);
    void show_waiting();

    QLabel* analysis_label_ = nullptr;
    AnalysisRunner* runner_ = nullptr;
    QTimer* wait_ = nullptr;
    quint64 number_ = 0;
};

}  // namespace bindorel::gui
