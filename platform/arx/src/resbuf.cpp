// Result buffers: chains of typed values, as the command-line functions and extended data use
// them. What a buffer holds follows from its type (a result type or a DXF group code).
#include <cstdarg>
#include <cstring>

#include "acutmem.h"
#include "dbinternal.h"

namespace arxi {

RbKind KindOfType(int t) {
  switch (t) {
    case RTNONE: case RTLB: case RTLE: case RTDOTE: case RTNIL: case RTT: case RTVOID: case -3:
      return RbKind::kNone;
    case RTREAL: case RTANG: case RTORINT: return RbKind::kReal;
    case RTPOINT: case RT3DPOINT: return RbKind::kPoint;
    case RTSHORT: return RbKind::kShort;
    case RTSTR: case RTDXF0: return RbKind::kString;
    case RTENAME: case RTPICKS: return RbKind::kName;
    case RTLONG: return RbKind::kLong;
    case RTLONG_PTR: case RTINT64: return RbKind::kInt64;
    default: break;
  }
  if (t == -1 || t == -2) return RbKind::kName;
  if (t == -4 || (t >= 0 && t <= 9)) return RbKind::kString;
  if ((t >= 10 && t <= 17) || (t >= 110 && t <= 112) || t == 210 || (t >= 1010 && t <= 1013))
    return RbKind::kPoint;
  if ((t >= 18 && t <= 59) || (t >= 113 && t <= 149) || (t >= 211 && t <= 239) ||
      (t >= 460 && t <= 469) || (t >= 1014 && t <= 1059))
    return RbKind::kReal;
  if ((t >= 60 && t <= 79) || (t >= 170 && t <= 179) || (t >= 270 && t <= 299) ||
      (t >= 370 && t <= 389) || (t >= 400 && t <= 409) || (t >= 1060 && t <= 1070))
    return RbKind::kShort;
  if ((t >= 90 && t <= 99) || (t >= 420 && t <= 429) || (t >= 440 && t <= 449) || t == 1071)
    return RbKind::kLong;
  if ((t >= 160 && t <= 169) || (t >= 450 && t <= 459)) return RbKind::kInt64;
  if ((t >= 310 && t <= 319) || t == 1004) return RbKind::kBinary;
  if ((t >= 330 && t <= 369) || (t >= 390 && t <= 399) || (t >= 480 && t <= 481))
    return RbKind::kName;
  if ((t >= 100 && t <= 105) || (t >= 300 && t <= 309) || (t >= 320 && t <= 329) ||
      (t >= 410 && t <= 419) || (t >= 430 && t <= 439) || (t >= 470 && t <= 479) || t == 999 ||
      (t >= 1000 && t <= 1009))
    return RbKind::kString;
  return RbKind::kUnknown;
}

}  // namespace arxi

resbuf* acutNewRb(int v) {
  resbuf* rb = static_cast<resbuf*>(acad_malloc(sizeof(resbuf)));
  if (rb == NULL) return NULL;
  std::memset(rb, 0, sizeof *rb);
  rb->restype = static_cast<short>(v == RTDXF0 ? 0 : v);
  return rb;
}

int acutRelRb(resbuf* rb) {
  while (rb != NULL) {
    resbuf* next = rb->rbnext;
    arxi::RbKind kind = arxi::KindOfType(rb->restype);
    if (kind == arxi::RbKind::kString)
      acad_free(rb->resval.rstring);
    else if (kind == arxi::RbKind::kBinary)
      acad_free(rb->resval.rbinary.buf);
    acad_free(rb);
    rb = next;
  }
  return RTNORM;
}

ACHAR* acutNewString(const ACHAR* pInput) {
  if (pInput == NULL) return NULL;
  size_t n = std::char_traits<char16_t>::length(pInput);
  ACHAR* copy = static_cast<ACHAR*>(acad_malloc((n + 1) * sizeof(ACHAR)));
  if (copy == NULL) return NULL;
  std::memcpy(copy, pInput, (n + 1) * sizeof(ACHAR));
  return copy;
}

void acutDelString(ACHAR*& pString) {
  acad_free(pString);
  pString = NULL;
}

resbuf* acutBuildList(int rtype, ...) {
  va_list args;
  va_start(args, rtype);
  resbuf* head = NULL;
  resbuf* tail = NULL;
  bool failed = false;
  for (int type = rtype; type != 0 && type != RTNONE; type = va_arg(args, int)) {
    arxi::RbKind kind = arxi::KindOfType(type == RTDXF0 ? 0 : type);
    resbuf* rb = kind == arxi::RbKind::kUnknown ? NULL : acutNewRb(type);
    if (rb == NULL) {
      failed = true;
      break;
    }
    (tail ? tail->rbnext : head) = rb;
    tail = rb;
    switch (kind) {
      case arxi::RbKind::kString: {
        const ACHAR* text = va_arg(args, const ACHAR*);
        rb->resval.rstring = acutNewString(text);
        failed = rb->resval.rstring == NULL;
        break;
      }
      case arxi::RbKind::kPoint: {
        const double* p = va_arg(args, const double*);
        if (p == NULL) failed = true;
        else for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = p[i];
        break;
      }
      case arxi::RbKind::kReal: rb->resval.rreal = va_arg(args, double); break;
      case arxi::RbKind::kShort: rb->resval.rint = static_cast<short>(va_arg(args, int)); break;
      case arxi::RbKind::kLong: rb->resval.rlong = static_cast<Adesk::Int32>(va_arg(args, int)); break;
      case arxi::RbKind::kInt64: rb->resval.mnInt64 = va_arg(args, Adesk::Int64); break;
      case arxi::RbKind::kName: {
        const Adesk::LongPtr* name = va_arg(args, const Adesk::LongPtr*);
        if (name == NULL) failed = true;
        else rb->resval.rlname[0] = name[0], rb->resval.rlname[1] = name[1];
        break;
      }
      case arxi::RbKind::kBinary: {
        const ads_binary* chunk = va_arg(args, const ads_binary*);
        if (chunk == NULL || chunk->clen < 0 || (chunk->clen > 0 && chunk->buf == NULL)) {
          failed = true;
          break;
        }
        rb->resval.rbinary.buf = static_cast<char*>(acad_malloc(chunk->clen ? chunk->clen : 1));
        if (rb->resval.rbinary.buf == NULL) {
          failed = true;
          break;
        }
        if (chunk->clen) std::memcpy(rb->resval.rbinary.buf, chunk->buf, chunk->clen);
        rb->resval.rbinary.clen = chunk->clen;
        break;
      }
      default: break;
    }
    if (failed) break;
  }
  va_end(args);
  if (failed) {
    acutRelRb(head);
    return NULL;
  }
  return head;
}
