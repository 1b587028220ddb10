// The lint of every script in the tree (the page's, the emscripten library the show calls it
// through, the site's assembler, and those that serve, measure and test the page), run from
// the project's folder by tests/checks/page_lint.sh. Each script has its kind and globals here.
import js from '@eslint/js';
import globals from 'globals';

export default [
    js.configs.recommended,
    {
        linterOptions: { reportUnusedDisableDirectives: 'error' },
        rules: {
            eqeqeq: 'error',
            'no-var': 'error',
            'prefer-const': 'error',
        },
    },
    // The page's own scripts are plain scripts, not modules; the emscripten module they start is a global.
    {
        files: ['src/backends/web/page/page.js'],
        languageOptions: {
            sourceType: 'script',
            globals: { ...globals.browser, createCrescent: 'readonly' },
        },
    },
    {
        files: ['src/backends/web/page/present.js'],
        languageOptions: { sourceType: 'script', globals: globals.worker },
    },
    {
        files: ['src/backends/web/page/service_worker.js'],
        languageOptions: { sourceType: 'script', globals: globals.serviceworker },
    },
    {
        files: ['src/backends/web/page/speaker_worklet.js'],
        languageOptions: { sourceType: 'script', globals: globals.audioWorklet },
    },
    // The functions the show calls on the page: a library emscripten merges into the module it
    // writes, where its library registry, the module object and its string helpers are in scope.
    {
        files: ['src/backends/web/page_bridge.js'],
        languageOptions: {
            sourceType: 'script',
            globals: {
                mergeInto: 'readonly',
                LibraryManager: 'readonly',
                Module: 'readonly',
                UTF8ToString: 'readonly',
            },
        },
    },
    {
        files: ['src/backends/web/assemble_site.mjs', 'tools/web/*.mjs', 'tests/web/*.mjs', 'bench/*.mjs'],
        languageOptions: { sourceType: 'module', globals: globals.node },
    },
    // The page's tests and figures hand functions to the browser to run in the page.
    {
        files: ['tests/web/*.mjs', 'bench/*.mjs'],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
];
