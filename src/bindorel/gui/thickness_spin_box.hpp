#pragma once

#include <QSpinBox>

namespace bindorel::gui {

// The paper thickness of creep compensation: whole hundredths of a millimetre, 0 to 100, shown as
// millimetres with a decimal comma ("0,10 mm"), 0 as "aus". Typed values take a comma or a point and
// may leave out " mm".
class ThicknessSpinBox : public QSpinBox {
public:
    ThicknessSpinBox();

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& position) const override;
};

}  // namespace bindorel::gui
