// The element index of an array shown in the VM debugger panel: one record
// per dimension from the outermost, each with its index and the size of the
// array at that level, and the flat index over all elements. The up-down
// control steps it like an odometer; the tree item shows it after " @".
#pragma once

#include <string>
#include <vector>

class MsjDebugArrayIndex {
public:
    struct Dimension {
        int index = 0;
        int size = 0;
    };

    std::vector<Dimension>& Dimensions() { return m_dimensions; }
    const std::vector<Dimension>& Dimensions() const { return m_dimensions; }
    int Flat() const { return m_flat; }

    // Whether some dimension (innermost first) has elements and can move
    // its index by delta within them.
    bool CanStep(int delta) const;
    // Moves the index by delta: past either end of all elements it wraps to
    // the other end; otherwise the innermost dimension that can move by one
    // moves, and the dimensions inside it start over. False, with nothing
    // moved, when CanStep refuses.
    bool Step(int delta);

    // The indices joined by ","; without dimensions, `dimensions` zeros.
    std::u16string Text(int dimensions) const;
    // A tree item's text with the index: cut after its last "@", else " @"
    // appended, then the index text.
    static std::u16string Label(const std::u16string& itemText, const std::u16string& indexText);

private:
    int Total() const;

    std::vector<Dimension> m_dimensions;
    int m_flat = 0;
};
