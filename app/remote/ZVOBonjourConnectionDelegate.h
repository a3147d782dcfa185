#pragma once
// Who is told of the link's listener and of its connection's coming and
// going (the application). Main thread.

class ZVOBonjourConnection;

class ZVOBonjourConnectionDelegate {
public:
    virtual ~ZVOBonjourConnectionDelegate() = default;
    // The service is advertised (again, or under a new name).
    virtual void connectionServerDidStart(ZVOBonjourConnection* link) = 0;
    // A peer connected to us.
    virtual void connectionWasMade(ZVOBonjourConnection* link) = 0;
    // The peer left or the connection failed; the link is idle and
    // advertised again.
    virtual void connectionEnded(ZVOBonjourConnection* link) = 0;
};
