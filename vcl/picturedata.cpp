// Pictures from form resources: the binary Picture.Data value, and bitmaps from .bmp file bytes.
#include <cstdint>
#include <cstring>

#include "graphics.h"

bool TBitmap::LoadFromBitmapFile(const void* Data, size_t Size) {
  const BYTE* P = static_cast<const BYTE*>(Data);
  BITMAPFILEHEADER FH;
  if (!P || Size < sizeof FH) return LoadFromDIB(nullptr, 0, 0);
  std::memcpy(&FH, P, sizeof FH);
  if (FH.bfType != 0x4D42 /* "BM" */ || FH.bfOffBits <= sizeof FH || FH.bfOffBits > Size)
    return LoadFromDIB(nullptr, 0, 0);
  return LoadFromDIB(P + sizeof FH, Size - sizeof FH, FH.bfOffBits - sizeof FH);
}

void TPicture::ReadData(const String& Data) {
  const size_t NameLen = Data.empty() ? 0 : static_cast<unsigned char>(Data[0]);
  if (NameLen == 0 || Data.size() < 1 + NameLen)
    throw EReadError("Invalid picture data: no graphic class name");
  const String ClassName = Data.substr(1, NameLen);
  if (ClassName != TBitmap::StaticClass()->ClassName())
    throw EReadError(Format("Invalid picture data: unsupported graphic class %s",
                            ClassName.c_str()));
  // The bitmap's data: its size in 4 bytes, then the file (none for an empty bitmap); or the
  // file alone.
  const char* File = Data.data() + 1 + NameLen;
  size_t Size = Data.size() - 1 - NameLen;
  bool Empty = false;
  if (Size >= 4) {
    std::uint32_t Prefix;
    std::memcpy(&Prefix, File, 4);
    if (Prefix == Size - 4) {
      File += 4;
      Size -= 4;
      Empty = Size == 0;
    }
  }
  TBitmap* B = new TBitmap();
  bool Loaded = Empty;
  try {
    if (!Empty) Loaded = B->LoadFromBitmapFile(File, Size);
  } catch (...) {
    TObject::Free(B);
    throw;
  }
  if (!Loaded) {
    TObject::Free(B);
    throw EReadError("Invalid picture data: not a bitmap that can be read");
  }
  Replace(B);
}
