#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

// An edit box that can refuse the keyboard focus: neither a click nor the Tab key enters it
// while AcceptsFocus is false, and the focus stays where it was. Its owner still writes it.
// It always shows its whole text: a text wider than the box is drawn in a smaller font, never
// cut to its leading digits.
class TFVLFocusCheckEdit : public QLineEdit {
    Q_OBJECT
public:
    TFVLFocusCheckEdit(QWidget* parent, int id);
    bool AcceptsFocus() const { return accepts_; }
    void SetAcceptsFocus(bool accepts);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitText();

    bool accepts_ = true;
};

// A small push button that shows a colour (a Windows RGB value) as a dot, a bar or a thick bar.
class TFVLItemColorControl : public QPushButton {
    Q_OBJECT
public:
    enum Kind { Dot = 2, Bar = 3, ThickBar = 4 };
    TFVLItemColorControl(QWidget* parent, int id, int kind);
    std::uint32_t ShownColor;
    const int DrawKind;

protected:
    void paintEvent(QPaintEvent* event) override;
};
