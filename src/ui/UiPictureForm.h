#pragma once

#include <QColor>
#include <QLabel>
#include <QPointF>
#include <QPushButton>
#include <QSize>
#include <array>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"
#include "ui/UiPicture.h"

class ProgramContext;

// "lblString(3)": the objectName of element `index` of a control array.
QString ControlArrayName(const char* array, int index);

// One label laid on a picture.
struct PictureLabel {
    const char* array;  // "lblString", "lblFnote", "lblConn1" or "lblPnote"
    int index;
    const char* text;  // the layout's English text
    int number;        // its language text; 0 keeps the layout text in every language
    QPointF at;        // top left corner in picture units
    QColor colour = Qt::black;
};

// A picture window: a caption, a picture with its labels, and a close button.
struct PictureLayout {
    const char* caption;
    int captionNumber;
    QSize size;
    std::span<const PictureLabel> labels;
    const char* closeText;
    int closeNumber;
    PictureView::Draw draw;
};

// The picture windows share their shape: they apply their texts when they load and unload
// themselves by their close button.
class PictureForm : public platform::Form {
public:
    PictureForm(ProgramContext& ctx, const char* name, const PictureLayout& layout);
    void Form_Load() override;
    void DispLang();
    std::span<const platform::TextItem> TextBlock() const { return textBlock_; }

    std::array<QLabel*, 10> lblString{};
    std::array<QLabel*, 10> lblFnote{};
    std::array<QLabel*, 10> lblConn1{};
    std::array<QLabel*, 10> lblPnote{};
    QPushButton* cmdClose = nullptr;
    PictureView* picture = nullptr;

private:
    std::array<QLabel*, 10>* labelArray(const char* array);

    ProgramContext& ctx_;
    std::deque<std::string> names_;  // the objectNames textBlock_ points into; a deque keeps them in place
    std::vector<platform::TextItem> textBlock_;
};
