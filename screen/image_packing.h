#pragma once
// Builds a packed screen image at compile time from a description of its areas and labels.
// Packed form: one 16-bit little-endian word per cell, except that a stretch of 3 or more
// equal cells within a row becomes the run 001Ah, count, cell. A cell whose word is 001Ah
// itself can only be stored as a run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace screen {

constexpr uint16_t kRunMarker = 0x001A;
constexpr int kImageRows = 25;
constexpr int kImageColumns = 80;

// Rows and columns from 1, inclusive.
struct ImageArea {
  int firstRow, lastRow, firstColumn, lastColumn;
  uint8_t character, attribute;
};
struct ImageLabel {
  int row, column;
  std::string_view text;
  uint8_t attribute;
};

// Cells as words; kUnpainted marks a cell that no area or label covers.
constexpr uint32_t kUnpainted = 0x10000;
using ImageCells = std::array<uint32_t, kImageRows * kImageColumns>;

// Areas are painted in order, then the labels over them.
template <size_t A, size_t L>
constexpr ImageCells PaintImage(const ImageArea (&areas)[A], const ImageLabel (&labels)[L]) {
  ImageCells cells{};
  for (auto& cell : cells) cell = kUnpainted;
  const auto at = [&](int row, int column) -> uint32_t& {
    return cells[static_cast<size_t>((row - 1) * kImageColumns + (column - 1))];
  };
  for (const ImageArea& a : areas) {
    for (int row = a.firstRow; row <= a.lastRow; ++row) {
      for (int column = a.firstColumn; column <= a.lastColumn; ++column) {
        at(row, column) = static_cast<uint32_t>(a.character | (a.attribute << 8));
      }
    }
  }
  for (const ImageLabel& l : labels) {
    for (size_t i = 0; i < l.text.size(); ++i) {
      at(l.row, l.column + static_cast<int>(i)) =
          static_cast<uint32_t>(static_cast<uint8_t>(l.text[i]) | (l.attribute << 8));
    }
  }
  return cells;
}

constexpr bool EveryCellPainted(const ImageCells& cells) {
  for (uint32_t cell : cells) {
    if (cell == kUnpainted) return false;
  }
  return true;
}

// Calls emit(word) for each word of the packed form, row by row.
template <typename Emit>
constexpr void PackWords(const ImageCells& cells, Emit emit) {
  for (int row = 0; row < kImageRows; ++row) {
    const size_t rowStart = static_cast<size_t>(row * kImageColumns);
    for (int column = 0; column < kImageColumns;) {
      const uint32_t cell = cells[rowStart + static_cast<size_t>(column)];
      int stretch = 1;
      while (column + stretch < kImageColumns &&
             cells[rowStart + static_cast<size_t>(column + stretch)] == cell) {
        ++stretch;
      }
      if (stretch >= 3 || cell == kRunMarker) {
        emit(kRunMarker);
        emit(static_cast<uint16_t>(stretch));
        emit(static_cast<uint16_t>(cell));
      } else {
        for (int i = 0; i < stretch; ++i) emit(static_cast<uint16_t>(cell));
      }
      column += stretch;
    }
  }
}

constexpr size_t PackedSize(const ImageCells& cells) {
  size_t bytes = 0;
  PackWords(cells, [&](uint16_t) { bytes += 2; });
  return bytes;
}

template <size_t N>
constexpr std::array<uint8_t, N> PackImage(const ImageCells& cells) {
  std::array<uint8_t, N> bytes{};
  size_t next = 0;
  PackWords(cells, [&](uint16_t word) {
    bytes[next++] = static_cast<uint8_t>(word);
    bytes[next++] = static_cast<uint8_t>(word >> 8);
  });
  return bytes;
}

}  // namespace screen
