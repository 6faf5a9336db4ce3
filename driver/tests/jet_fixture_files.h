// The genuine Access files the tests read (under TALLIX_FIXTURES_DIR):
// every one of the project's fixtures, Jet 3 and Jet 4.
#ifndef TALLIX_DRIVER_TESTS_JET_FIXTURE_FILES_H
#define TALLIX_DRIVER_TESTS_JET_FIXTURE_FILES_H

// Lists fixture paths relative to TALLIX_FIXTURES_DIR, most under its jet/ folder, with
// jet3-sample.mdb, jet4-sample.mdb and jet4-protected.mdb at its top; being an inline array, every
// file that includes this header shares one definition, and a range-for walks it because its
// length is part of its type.
inline const char *const kJetFixtureFiles[] = {"jet/adox_jet4.mdb",
                                               "jet/bigIndexTestV2000.mdb",
                                               "jet/compIndexTestV1997.mdb",
                                               "jet/compIndexTestV2000.mdb",
                                               "jet/delColTestV2000.mdb",
                                               "jet/delTestV1997.mdb",
                                               "jet/delTestV2000.mdb",
                                               "jet/emptyV2000.mdb",
                                               "jet/fixedNumericTestV2000.mdb",
                                               "jet/fixedTextTestV2000.mdb",
                                               "jet/indexCursorTestV2000.mdb",
                                               "jet/indexTestV1997.mdb",
                                               "jet/indexTestV2000.mdb",
                                               "jet/overflowTestV1997.mdb",
                                               "jet/overflowTestV2000.mdb",
                                               "jet/test2V2000.mdb",
                                               "jet/testIndexCodesV1997.mdb",
                                               "jet/testIndexPropertiesV2000.mdb",
                                               "jet/testPromotionV2000.mdb",
                                               "jet3-sample.mdb",
                                               "jet4-sample.mdb",
                                               "jet4-protected.mdb"};

#endif
