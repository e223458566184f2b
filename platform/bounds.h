/*
 * Bounds-checked memory and string functions of the platform. Each takes the
 * size of its destination right after the destination (sscanf_s: after each
 * text target) and keeps every write, including the terminator, within it.
 * Results: EOK (0) on success; EINVAL for a null pointer or a zero or
 * oversized destination size (above SECUREC_MAX_LEN); ERANGE when the
 * source does not fit; EOVERLAP when source and destination overlap (the
 * copy functions other than memmove_s). On EINVAL with a usable destination
 * and on ERANGE, text destinations are left holding an empty text and memory
 * destinations are zero-filled, so that no half-copied data is used.
 */
#ifndef ZEV_BOUNDS_H
#define ZEV_BOUNDS_H

#include <errno.h>
#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int errno_t;

#define EOK        0
#define EOVERLAP   0x36
#define SECUREC_MAX_LEN  0x7FFFFFFFu

errno_t memcpy_s(void *pDest, size_t destMax, const void *pSrc, size_t count);
errno_t memmove_s(void *pDest, size_t destMax, const void *pSrc, size_t count);
errno_t memset_s(void *pDest, size_t destMax, int c, size_t count);
errno_t strcpy_s(char *pszDest, size_t destMax, const char *pszSrc);
errno_t strncpy_s(char *pszDest, size_t destMax, const char *pszSrc, size_t count);
errno_t strcat_s(char *pszDest, size_t destMax, const char *pszSrc);
errno_t strncat_s(char *pszDest, size_t destMax, const char *pszSrc, size_t count);
/* Return the number of characters written, or -1 when the text did not fit
 * (the destination then holds the cut, terminated text) or on bad arguments. */
int snprintf_s(char *pszDest, size_t destMax, const char *pszFormat, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf_s(char *pszDest, size_t destMax, const char *pszFormat, va_list args) __attribute__((format(printf, 3, 0)));
/* Like sscanf; %s, %c and %[ take a size argument after their target. */
int sscanf_s(const char *pszBuffer, const char *pszFormat, ...);
int vsscanf_s(const char *pszBuffer, const char *pszFormat, va_list args);

/* Version of the bounds-checked library: text and number. */
int getQzBoundsLibVersion(char *pszVersion, size_t size, unsigned short *pu16Number);

#ifdef __cplusplus
}
#endif

#endif
