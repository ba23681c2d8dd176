// The stand-in's world as the test host serves it: its host functions as
// they are, and each VESSEL method as a plain function on the stand-in's
// interface.
#include "hostabi_link.h"
#include "quarrix/platform.h"

HostAbiWorld makeHostAbiWorld() {
    HostAbiWorld w;
#define QX_WORLD_FUNCTION(ret, name, params, args) w.name = &::name;
    QX_HOSTABI_FUNCTIONS(QX_WORLD_FUNCTION)
#undef QX_WORLD_FUNCTION
    w.oapiGetVesselInterface = &::oapiGetVesselInterface;
    w.oapiGetFocusInterface = &::oapiGetFocusInterface;
    w.oapiRegisterMFDMode = &::oapiRegisterMFDMode;
    w.oapiUnregisterMFDMode = &::oapiUnregisterMFDMode;
    w.vesselGetHandle = [](VESSEL* self) -> OBJHANDLE { return self->GetHandle(); };
    w.vesselGetSurfaceRef = [](VESSEL* self) -> OBJHANDLE { return self->GetSurfaceRef(); };
#define QX_WORLD_METHOD(ret, name, params, args, selfparams, selfargs) \
    w.vessel##name = [] selfparams -> ret { return self->name args; };
    QX_HOSTABI_VESSEL_METHODS(QX_WORLD_METHOD)
#undef QX_WORLD_METHOD
    w.InitLib = &::InitLib;
    w.messageBox = [](void* owner, const char* text, const char* caption, unsigned type) -> int {
        return qxhostMessageBox(static_cast<HWND>(owner), text, caption, type);
    };
    return w;
}
