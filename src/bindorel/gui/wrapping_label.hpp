#pragma once

#include <QLabel>

class QTextLayout;

namespace bindorel::gui {

// A plain-text label that wraps at word boundaries and, where a word (a long path in an error) is
// wider than the line, inside the word, so that nothing is cut at the label's edge. The text itself
// stays as set: no break characters are inserted.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString& text = QString(), QWidget* parent = nullptr);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in lines no wider than width; gives the height they take.
    qreal lay_out(QTextLayout& layout, qreal width) const;
};

}  // namespace bindorel::gui
