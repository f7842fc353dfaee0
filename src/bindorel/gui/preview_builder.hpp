#pragma once

#include "bindorel/gui/scratch_folder.hpp"
#include "bindorel/pdf.hpp"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace bindorel::gui {

// Some output pages of what a request would write, built into a file for the preview. The number
// tells requests apart; only the newest one's answer counts.
struct PreviewJob {
    quint64 number = 0;
    pdf::JobRequest request;
    std::vector<int> pages;  // indices into the whole output, rising
    QString path;
    // The folder of path, kept while the build runs even if the window goes first.
    std::shared_ptr<const ScratchFolder> folder;
};

// What a built preview tells of the booklet besides its pages.
struct PreviewFacts {
    int output_pages = 0;
    int input_pages = 0;
    std::vector<int> signature_sheets;
    // Per signature: its first input page and how many input pages it holds (the rest are blank).
    std::vector<int> signature_first_pages;
    std::vector<int> signature_input_pages;
};

// Builds preview files beside the GUI thread, one at a time: a job given while one runs waits, and a
// newer job replaces a waiting one. Answers arrive as built() or refused() on the runner's thread;
// destroying the builder does not wait for a running build, whose answer then goes nowhere.
class PreviewBuilder : public QObject {
    Q_OBJECT
public:
    explicit PreviewBuilder(QObject* parent = nullptr);
    ~PreviewBuilder() override;

    void build(PreviewJob job);
    bool running() const { return running_; }

signals:
    void built(quint64 number, const QString& path, const bindorel::gui::PreviewFacts& facts);
    void refused(quint64 number, const QString& message);

private:
    struct Link;
    void start(PreviewJob job);
    void on_answer(quint64 number, const QString& path, const std::optional<PreviewFacts>& facts,
                   const QString& message);

    std::shared_ptr<Link> link_;
    bool running_ = false;
    std::optional<PreviewJob> waiting_;
};

}  // namespace bindorel::gui
