// The GDI declarations the upstream message tests use beyond our API: region data, the wide
// object query and layered windows' blending; declared for the file to build, not reached by the
// functions the suite runs.
#pragma once

#include "windows.h"

struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
int GetObjectW(HGDIOBJ object, int size, LPVOID out);
// Windows' DeleteObject takes any handle (its HGDIOBJ is void*); a device context is not one to
// delete with it, which a test does in a function the suite does not run.
BOOL DeleteObject(HDC dc);
