/* Resource identifiers shared by resource.rc and the program. Plain C for windres. */
#ifndef CARGOWRIGHTER_RESOURCE_IDS_H
#define CARGOWRIGHTER_RESOURCE_IDS_H

#define IDI_APPICON 1      /* ICON: a stack of discs, one standing in front (32x32, 24-bit) */
#define IDI_INFO 2         /* ICON: white speech bubble with a blue letter i (32x32, 24-bit) */
#define IDJ_BANNER 101     /* RCDATA: baseline JPEG 569x65, header banner */
#define IDJ_LOGO 102       /* RCDATA: baseline JPEG 160x55, logo */
#define IDJ_SIDE 103       /* RCDATA: baseline JPEG 197x370, welcome-page side picture */
#define IDJ_BACKDROP 104   /* RCDATA: baseline JPEG 371x143, plain white dialog backdrop */

#endif
