/*
 * Builds a whole window from a layout table: the picture, its labels and the close button. While
 * building, it collects pairs of text number and control name, and DispLang later applies the
 * language's texts from that list. The layout's own texts stand until Form_Load runs.
 */
#include "ui/UiPictureForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cstring>

#include "program/ProgramContext.h"
#include "ui/UiLanguage.h"

QString ControlArrayName(const char* array, int index) {
    return QString("%1(%2)").arg(array).arg(index);
}

PictureForm::PictureForm(ProgramContext& ctx, const char* name, const PictureLayout& layout) : ctx_(ctx) {
    setObjectName(name);
    setWindowTitle(layout.caption);
    resize(layout.size);
    SetWhiteBackground(*this);

    picture = new PictureView(layout.draw, this);
    names_.push_back(name);
    // The item keeps a bare pointer to the stored name, so the name must be in names_ first and
    // stay there as long as the item.
    textBlock_.push_back({layout.captionNumber, names_.back().c_str()});
    for (const PictureLabel& l : layout.labels) {
        auto* label = new QLabel(l.text);
        label->setObjectName(ControlArrayName(l.array, l.index));
        QPalette colour = label->palette();
        colour.setColor(QPalette::WindowText, l.colour);
        label->setPalette(colour);
        picture->place(label, l.at);
        // A label of another array name is still placed, but no member refers to it. The index
        // must be 0 to 9, as the subscript is not checked.
        if (auto* array = labelArray(l.array)) (*array)[static_cast<std::size_t>(l.index)] = label;
        if (l.number > 0) {
            names_.push_back(label->objectName().toStdString());
            textBlock_.push_back({l.number, names_.back().c_str()});
        }
    }
    cmdClose = new QPushButton(layout.closeText, this);
    cmdClose->setObjectName("cmdClose");
    names_.push_back("cmdClose");
    textBlock_.push_back({layout.closeNumber, names_.back().c_str()});
    // The window unloads itself by object name, so that name must stay the one it was given.
    connect(cmdClose, &QPushButton::clicked, this, [this] { ctx_.windows().unload(objectName()); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(picture, 1);
    column->addLayout(buttons);
}

void PictureForm::Form_Load() {
    DispLang();
}

void PictureForm::DispLang() {
    DispLangBlock(*this, ctx_.language(), textBlock_);
}

std::array<QLabel*, 10>* PictureForm::labelArray(const char* array) {
    const std::pair<const char*, std::array<QLabel*, 10>*> arrays[] = {
        {"lblString", &lblString}, {"lblFnote", &lblFnote}, {"lblConn1", &lblConn1}, {"lblPnote", &lblPnote}};
    // Compares the characters, since equal names in different tables can have different addresses.
    for (const auto& [arrayName, member] : arrays)
        if (std::strcmp(arrayName, array) == 0) return member;
    return nullptr;
}
