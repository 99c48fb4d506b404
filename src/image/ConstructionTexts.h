#pragma once

#include <QString>
#include <string_view>

// The construction texts that the information window shows for a transmitter's 24-character
// selection (order) code, after order-code revision RX418 rev.9: one text per position or pair
// of positions, each the code that selects it, a colon and a description. A code the revision
// does not list gives an empty text.
struct ConstructionTexts {
    QString ProcessTemp;        // position 4
    QString Output;             // 5
    QString BodyMat;            // 6
    QString LensMat;            // 7
    QString Seal;               // 8
    QString Housing;            // 9
    QString ProbeType;          // 10
    QString CableInlet;         // 11
    QString CableMat;           // 12
    QString CableLength;        // 13
    QString LedType;            // 14
    QString ProcessConnection;  // 15 and 16
    bool operator==(const ConstructionTexts&) const = default;
};

// Decodes the characters alone, whatever form the code has. Positions 1 to 3 choose the model
// group (compared in capitals); every other position is compared exactly. A shorter text counts
// as padded with blanks.
ConstructionTexts RX418rev9Texts(std::string_view selectionCode);
