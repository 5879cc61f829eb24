// A tiny shared library for the module tests: two exports and resources of its own.
extern "C" int TestModuleAnswer()
{
    return 42;
}

extern "C" const char* TestModuleName()
{
    return "TestModule";
}
