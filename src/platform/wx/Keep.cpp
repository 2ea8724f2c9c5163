// Placeholder so tavro_wx has a source before the wx layer grows.
namespace tavro::wx { int keep_ = 0; }
