// Lyra Client: the C++ part of the interface: the exported interface classes
// and the Ly:: convenience operations.
#ifndef LYRA_CLIENT_HPP
#define LYRA_CLIENT_HPP

#include <memory>
#include <string>
#include <vector>

#include "lyra/client.h"

// The opaque structure behind every context handle.
struct lyContext {};

namespace Lyra {

class IInteractionObject;
class PropertyBag;
class PropertyPool;
class IScheduler;

// The library's logger. The environment is its only implementation.
class LY_API ILogger {
public:
    ILogger();
    ILogger(const ILogger& other);
    ILogger& operator=(const ILogger& other);

    virtual void Log(LY_LOGLEVEL level, const std::string& scope, const std::string& message) const = 0;

    void LogDebug(const std::string& scope, const std::string& message) const;
    void LogInfo(const std::string& scope, const std::string& message) const;
    void LogWarning(const std::string& scope, const std::string& message) const;
    void LogError(const std::string& scope, const std::string& message) const;

protected:
    // Never deleted through this interface.
    ~ILogger() = default;
};

// The context as its interaction objects see it.
class LY_API IContext : public lyContext {
public:
    IContext();
    IContext(const IContext& other);
    IContext& operator=(const IContext& other);

    virtual void RegisterObject(IInteractionObject* object) = 0;
    virtual void UnregisterObject(IInteractionObject* object) = 0;
    virtual std::vector<std::shared_ptr<IInteractionObject>> GetTrackedObjects() const = 0;
    virtual std::shared_ptr<PropertyBag> CreatePropertyBag() = 0;
    virtual PropertyPool* GetPropertyPool() = 0;
    virtual std::shared_ptr<IInteractionObject> CreateObject(LY_INTERACTIONOBJECTTYPE type,
                                                             const std::shared_ptr<IInteractionObject>& source) = 0;
    // Runs the jobs waiting for the application; false outside user-frame scheduling.
    virtual bool PerformScheduledJobs() = 0;
    virtual std::shared_ptr<IScheduler> GetScheduler() = 0;

protected:
    // Never deleted through this interface.
    ~IContext() = default;
};

}  // namespace Lyra

#endif  // LYRA_CLIENT_HPP
