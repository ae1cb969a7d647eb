/* Resource ids shared by the code and the resource scripts. */
#ifndef TORVEX_RESOURCE_H
#define TORVEX_RESOURCE_H

#define IDI_APP_ICON 101

#endif
