// Registers the page's service worker once the program's wasm is in: the
// worker's first copy of the files then comes from the browser's cache
// instead of competing with the page's own download on a slow network.

'use strict';

(() => {
  if (!('serviceWorker' in navigator) || !window.isSecureContext || !/^https?:$/.test(location.protocol)) {
    return;
  }
  const register = () => {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn(`KALEIDRA will not work offline: ${error.message}`);
    });
  };
  const isWasm = (entry) => /\.wasm$/.test(new URL(entry.name).pathname);
  const start = () => {
    if (performance.getEntriesByType('resource').some(isWasm)) {
      register();
      return;
    }
    const observer = new PerformanceObserver((list) => {
      if (!list.getEntries().some(isWasm)) return;
      observer.disconnect();
      register();
    });
    observer.observe({type: 'resource'});
  };
  if (document.readyState === 'complete') {
    start();
  } else {
    window.addEventListener('load', start, {once: true});
  }
})();
