/*
 * Gives modules default lifecycle steps that do nothing and, where they return a result, report
 * success; attach() supplies logger, context and module access.
 */
#include "fyrne/BasicModule.h"

#include <spdlog/logger.h>

#include "fyrne/Logger.h"

namespace fyrne {

BasicModule::~BasicModule() = default;

const std::shared_ptr<spdlog::logger>& BasicModule::logger() const {
  return m_logger;
}

Result<Nothing> BasicModule::prepare() {
  return Nothing{};
}

Result<Nothing> BasicModule::start() {
  return Nothing{};
}

Result<Nothing> BasicModule::postStart() {
  return Nothing{};
}

void BasicModule::update() {}

void BasicModule::postUpdate() {}

void BasicModule::shutdown() {}

void BasicModule::attach(std::function<Result<Nothing>(std::unique_ptr<BasicModule>)> loadModuleFn,
                         std::function<BasicModule*(ModuleId)> getModuleFn, const SystemContext& context) {
  m_loadModuleFn = std::move(loadModuleFn);
  m_getModuleFn = std::move(getModuleFn);
  m_logger = getLogger(name());
  m_context = context;
  // Must follow the copy, which would overwrite it: the module's context points at the module's
  // own logger member.
  m_context.logger = &m_logger;
}

}  // namespace fyrne
