/* SPDX-License-Identifier: BSD-3-Clause */
/** @file
 * Symbol export marker shared by the exported headers. */
#ifndef WQCORE_EXPORT_H
#define WQCORE_EXPORT_H

#if defined(__GNUC__)
#define WQCSC_API __attribute__((visibility("default")))
#else
#define WQCSC_API
#endif

#endif
