#pragma once

// Whoever changes what a layered window shows asks it to draw itself again.
class IRenderRequestListener {
public:
    virtual ~IRenderRequestListener() = default;
    virtual void OnRenderRequest() = 0;
};
